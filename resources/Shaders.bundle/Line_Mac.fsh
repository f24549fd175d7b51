#version 150 core
// Dab renderer, one copy of a dab. Coverage = tip alpha x the copy's flow
// (v_color.a), times the
// mask's alpha when u_useMask is on (the mask picture repeats over the
// canvas every u_maskSize pixels; u_maskBaseCoord is its region in the mask
// texture: origin and extent). The colour is v_color.rgb; with u_colorful
// each copy's hue, saturation and brightness move by up to half of the
// three jitter amounts, chosen by the copy's random number v_rand.
// Output premultiplied: (colour x coverage, coverage), blended with
// (ONE, ONE_MINUS_SRC_ALPHA) into the layer.
// The mask and the colour jitter are compiled in only when the renderer
// defines LINE_EFFECTS (after the version line): a plain dab skips them.

uniform sampler2D u_brushTexture;
uniform int u_colorful;
uniform float u_hueTingle;
uniform float u_saturationTingle;
uniform float u_brightnessTingle;
uniform int u_useMask;
uniform sampler2D u_maskTexture;
uniform vec2 u_maskSize;
uniform vec4 u_maskBaseCoord;

in vec2 v_texCoord;
in vec2 v_canvasPosition;
flat in vec4 v_color;
flat in float v_rand;

out vec4 fragColor;

#ifdef LINE_EFFECTS
vec3 rgbToHsv(vec3 c)
{
    vec4 k = vec4(0.0, -1.0 / 3.0, 2.0 / 3.0, -1.0);
    vec4 p = mix(vec4(c.bg, k.wz), vec4(c.gb, k.xy), step(c.b, c.g));
    vec4 q = mix(vec4(p.xyw, c.r), vec4(c.r, p.yzx), step(p.x, c.r));
    float d = q.x - min(q.w, q.y);
    float e = 1.0e-10;
    return vec3(abs(q.z + (q.w - q.y) / (6.0 * d + e)), d / (q.x + e), q.x);
}

vec3 hsvToRgb(vec3 c)
{
    vec3 p = abs(fract(c.xxx + vec3(1.0, 2.0 / 3.0, 1.0 / 3.0)) * 6.0 - 3.0);
    return c.z * mix(vec3(1.0), clamp(p - 1.0, 0.0, 1.0), c.y);
}

#endif

void main()
{
    float coverage = texture(u_brushTexture, v_texCoord).a * v_color.a;
    vec3 colour = v_color.rgb;
#ifdef LINE_EFFECTS
    if (u_useMask != 0) {
        vec2 cell = fract(v_canvasPosition / max(u_maskSize, vec2(1.0)));
        vec2 maskCoord = u_maskBaseCoord.xy + vec2(cell.x, 1.0 - cell.y) * u_maskBaseCoord.zw;
        coverage *= texture(u_maskTexture, maskCoord).a;
    }
    if (u_colorful != 0) {
        vec3 hsv = rgbToHsv(colour);
        float shift = v_rand - 0.5;
        hsv.x = fract(hsv.x + shift * u_hueTingle);
        hsv.y = clamp(hsv.y + shift * u_saturationTingle, 0.0, 1.0);
        hsv.z = clamp(hsv.z + shift * u_brightnessTingle, 0.0, 1.0);
        colour = hsvToRgb(hsv);
    }
#endif
    coverage = clamp(coverage, 0.0, 1.0);
    fragColor = vec4(colour * coverage, coverage);
}
