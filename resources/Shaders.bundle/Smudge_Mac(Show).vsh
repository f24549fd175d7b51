#version 150 core
// Smudge show pass: a quad whose corners are a_center plus the offsets in
// a_position (canvas pixels, y negated), so that with the source
// coordinates the renderer computes every source texel lands on the canvas
// pixel it came from.

in vec4 a_position;
in vec2 a_texCoord;

uniform vec2 a_center;
uniform float u_roundness;
uniform vec2 u_viewSize;

out vec2 v_texCoord;

void main()
{
    vec2 p = a_center + vec2(a_position.x, -a_position.y);
    gl_Position = vec4(2.0 * p.x / u_viewSize.x - 1.0, 1.0 - 2.0 * p.y / u_viewSize.y, 0.0, 1.0);
    v_texCoord = a_texCoord;
}
