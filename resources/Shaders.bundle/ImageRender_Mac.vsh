#version 150 core
// Layer compositing, one quad. a_position holds the corner's offset from the
// quad centre in canvas pixels (z 0, w 1); the offset is mirrored by a_flip,
// turned by a_radian about the centre and moved to a_center. Canvas pixels
// have y growing downwards; clip space has y growing upwards.
// v_lineCoord: the corner's texture coordinate (layer or picture).
// v_bgCoord: where the fragment's canvas position lies in the background
// texture, whose row 0 is the bottom row of the buffer.

in vec4 a_position;
in vec2 a_texCoord;

uniform vec2 a_center;
uniform vec2 a_flip;
uniform float a_radian;
uniform vec2 u_viewSize;
uniform vec2 u_bgTextureSize;

out vec2 v_lineCoord;
out vec2 v_bgCoord;

void main()
{
    vec2 offset = a_position.xy * a_flip;
    float c = cos(a_radian);
    float s = sin(a_radian);
    vec2 p = a_center + vec2(offset.x * c - offset.y * s, offset.x * s + offset.y * c);
    gl_Position = vec4(2.0 * p.x / u_viewSize.x - 1.0, 1.0 - 2.0 * p.y / u_viewSize.y, 0.0, 1.0);
    v_lineCoord = a_texCoord;
    v_bgCoord = vec2(p.x / u_bgTextureSize.x, (u_viewSize.y - p.y) / u_bgTextureSize.y);
}
