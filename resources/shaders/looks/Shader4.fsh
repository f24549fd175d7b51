#version 150 core
// Vintage: sepia tone over the picture's lightness, darker toward the edges.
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
    float edge = 1.0 - 0.35 * smoothstep(0.3, 0.75, distance(textureCoordinate, vec2(0.5)));
    vec3 v = mix(u, l * vec3(1.07, 0.87, 0.66), 0.8) * edge;
    fragColor = vec4(clamp(v, 0.0, 1.0) * c.a, c.a);
}
