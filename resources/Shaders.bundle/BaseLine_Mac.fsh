#version 150 core
// Base renderer, one dab: the whole square in one colour. a_color is
// (red, green, blue, flow) with straight colour; the layers hold
// premultiplied colour, so the output is (rgb * flow, flow).

uniform vec4 a_color;

out vec4 fragColor;

void main()
{
    fragColor = vec4(a_color.rgb * a_color.a, a_color.a);
}
