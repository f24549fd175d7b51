#version 150 core
// Dab renderer: the copies of one batch in one call, two triangles a copy.
// a_position is a corner of the copy's square in canvas pixels (y down),
// already sized, mirrored, squeezed by the roundness and turned; u_viewSize
// maps it to clip space (y up). a_color carries the copy's colour and flow,
// a_rand its random number; both are the same on every corner of a copy.

in vec2 a_position;
in vec2 a_texCoord;
in vec4 a_color;
in float a_rand;

uniform vec2 u_viewSize;

out vec2 v_texCoord;
out vec2 v_canvasPosition;
flat out vec4 v_color;
flat out float v_rand;

void main()
{
    gl_Position = vec4(2.0 * a_position.x / u_viewSize.x - 1.0, 1.0 - 2.0 * a_position.y / u_viewSize.y, 0.0, 1.0);
    v_texCoord = a_texCoord;
    v_canvasPosition = a_position;
    v_color = a_color;
    v_rand = a_rand;
}
