#version 150 core
// Layer compositing, blend type 1 (normal): source-over, B x (1 - L.a) + L.
// B background, L stroke, S sub line, o opacity; all premultiplied.
// The stroke is L x S.a (when the sub line is on) x o.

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
    if (u_useSubLine) {
        vec4 subLineColor = texture(u_subLineTexture, v_lineCoord);
        lineColor *= subLineColor.a;
    }
    lineColor *= u_opacity;
    fragColor = bgColor * (1.0 - lineColor.a) + lineColor;
}
