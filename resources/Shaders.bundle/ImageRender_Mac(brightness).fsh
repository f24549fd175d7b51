#version 150 core
// Layer compositing, blend type 7 (brightness): lighten, rgb = max(L.rgb, B.rgb), alpha = mix(B.a, 1, L.a).
// B background, L stroke, S sub line, o opacity; all premultiplied.
// The stroke is L x S.a (when the sub line is on) x o.
// Discards where raw L.a < 0.001, S.a < 0.001 or the final L.a < 0.0001.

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
    if (lineColor.a < 0.001) discard;
    if (u_useSubLine) {
        vec4 subLineColor = texture(u_subLineTexture, v_lineCoord);
        if (subLineColor.a < 0.001) discard;
        lineColor *= subLineColor.a;
    }
    lineColor *= u_opacity;
    if (lineColor.a < 0.0001) discard;
    fragColor = vec4(max(lineColor.rgb, bgColor.rgb), mix(bgColor.a, 1.0, lineColor.a));
}
