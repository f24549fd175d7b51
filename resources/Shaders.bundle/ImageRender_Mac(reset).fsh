#version 150 core
// Layer compositing, blend type 9 (reset): restores the background, B.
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
    fragColor = texture(u_bgTexture, v_bgCoord);
}
