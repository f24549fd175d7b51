#version 150 core
// Sky, first pass: blue lifted in the highlights, red lowered in the shadows.
// Colours are premultiplied RGBA: the look works on c.rgb / c.a and
// multiplies the alpha back once.
uniform sampler2D inputImageTexture;

in vec2 textureCoordinate;
out vec4 fragColor;

void main()
{
    vec4 c = texture(inputImageTexture, textureCoordinate);
    vec3 u = c.a > 0.0 ? clamp(c.rgb / c.a, 0.0, 1.0) : vec3(0.0);
    float l = dot(u, vec3(0.2126, 0.7152, 0.0722));
    vec3 v = vec3(u.r * (0.9 + 0.1 * l), u.g, u.b + 0.12 * l * (1.0 - u.b));
    fragColor = vec4(clamp(v, 0.0, 1.0) * c.a, c.a);
}
