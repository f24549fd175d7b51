#version 150 core
// Smudge pass, one copy of a dab: the square's corner a_position (x and y
// at -1 or 1) scaled to half width a_pointSize and half height
// a_pointSize * u_roundness, mirrored by a_flip, turned by a_radian and
// centred on a_center, in canvas pixels (y down) mapped to clip space
// through u_viewSize. Tip and pick-up coordinates pass through.

in vec4 a_position;
in vec2 a_texCoord;
in vec2 a_bgCoord;

uniform vec2 a_center;
uniform float a_pointSize;
uniform float a_radian;
uniform vec2 a_flip;
uniform vec2 u_viewSize;
uniform float u_roundness;

out vec2 v_texCoord;
out vec2 v_bgCoord;

void main()
{
    vec2 offset = a_position.xy * vec2(a_pointSize, a_pointSize * u_roundness) * a_flip;
    float c = cos(a_radian);
    float s = sin(a_radian);
    vec2 p = a_center + vec2(offset.x * c - offset.y * s, offset.x * s + offset.y * c);
    gl_Position = vec4(2.0 * p.x / u_viewSize.x - 1.0, 1.0 - 2.0 * p.y / u_viewSize.y, 0.0, 1.0);
    v_texCoord = a_texCoord;
    v_bgCoord = a_bgCoord;
}
