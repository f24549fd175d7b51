#version 150 core
// Classic: a warm, slightly faded print (lifted blacks, amber highlights).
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
    vec3 v = mix(vec3(0.06, 0.04, 0.03), vec3(1.0, 0.95, 0.84), u);
    fragColor = vec4(clamp(v, 0.0, 1.0) * c.a, c.a);
}
