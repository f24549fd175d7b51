#version 150 core
// Forest: deep greens, darker reds, cool shadows.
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
    vec3 v = vec3(u.r * 0.88, pow(u.g, 0.9), u.b * 0.92 + 0.03 * (1.0 - l));
    fragColor = vec4(clamp(v, 0.0, 1.0) * c.a, c.a);
}
