#version 150 core
// Base renderer, one dab: the unit square (a_position, corners at -1 and 1)
// becomes a square of side a_pointSize buffer pixels centred on a_center.
// Buffer pixels have their origin at the top left with y growing downwards;
// u_viewSize maps them to clip space, where y grows upwards.

in vec2 a_position;

uniform vec2 a_center;
uniform float a_pointSize;
uniform vec2 u_viewSize;

void main()
{
    vec2 pixel = a_center + a_position * (a_pointSize * 0.5);
    vec2 clip = pixel / u_viewSize * 2.0 - 1.0;
    gl_Position = vec4(clip.x, -clip.y, 0.0, 1.0);
}
