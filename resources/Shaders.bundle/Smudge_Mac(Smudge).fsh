#version 150 core
// Smudge pass, one copy of a dab. Coverage = tip alpha x u_flow. The paint
// laid is a mix of the brush's paint (a_color, opaque, scaled by the paint
// load u_loadQuantity) and the paint picked up from the smudge layer under
// the previous dab (premultiplied). The picked-up share is the mix
// quantity, raised by wetness: share = u_mixQuantity x (0.5 + 0.5 x
// u_moistQuantity). With u_colorful the brush carries no colour of its own
// and lays only what it picked up. Output premultiplied, blended with
// (ONE, ONE_MINUS_SRC_ALPHA) over the layer.

uniform sampler2D u_brushTexture;
uniform sampler2D u_bgTexture;
uniform vec4 a_color;
uniform int u_colorful;
uniform float u_flow;
uniform float u_moistQuantity;
uniform float u_loadQuantity;
uniform float u_mixQuantity;

in vec2 v_texCoord;
in vec2 v_bgCoord;

out vec4 fragColor;

void main()
{
    float coverage = clamp(texture(u_brushTexture, v_texCoord).a * u_flow, 0.0, 1.0);
    vec4 picked = texture(u_bgTexture, v_bgCoord);
    vec4 brush = vec4(a_color.rgb, 1.0) * clamp(u_loadQuantity, 0.0, 1.0);
    float share = clamp(u_mixQuantity * (0.5 + 0.5 * u_moistQuantity), 0.0, 1.0);
    if (u_colorful != 0) share = 1.0;
    vec4 paint = mix(brush, picked, share);
    fragColor = paint * coverage;
}
