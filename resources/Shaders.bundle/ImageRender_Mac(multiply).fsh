#version 150 core
// Layer compositing, blend type 8 (multiply): multiply: sL = 1 - L.a, sB = 1 - B.a, ra = mix(B.a, 1, L.a);
// rgb = (sB + B.rgb) x (sL + L.rgb) - (1 - ra); alpha ra.
// B background, L stroke, S sub line, o opacity; all premultiplied.
// The stroke is L x S.a (when the sub line is on) x o.
// Discards where raw L.a, S.a or the final L.a is below 0.0001.

uniform float u_opacity;
uniform sampler2D u_bgTexture;
uniform sampler2D u_lineTexture;
uniform sampler2D u_subLineTexture;
uniform _Bool u_useSubLine;

in vec2 v_lineCoord;
in vec2 v_bgCoord;

out vec4 fragColor;

void main()
{
    vec4 bgColor = texture(u_bgTexture, v_bgCoord);
    vec4 lineColor = texture(u_lineTexture, v_lineCoord);
    if (lineColor.a < 0.0001) discard;
    if (u_useSubLine) {
        vec4 subLineColor = texture(u_subLineTexture, v_lineCoord);
        if (subLineColor.a < 0.0001) discard;
        lineColor *= subLineColor.a;
    }
    lineColor *= u_opacity;
    if (lineColor.a < 0.0001) discard;
    float s_la = 1.0 - lineColor.a;
    float s_ba = 1.0 - bgColor.a;
    float ra = mix(bgColor.a, 1.0, lineColor.a);
    vec3 product = (vec3(s_ba) + bgColor.rgb) * (vec3(s_la) + lineColor.rgb);
    fragColor = vec4(product - vec3(1.0 - ra), ra);
}
