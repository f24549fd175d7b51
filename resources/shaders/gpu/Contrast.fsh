#version 150 core
// Contrast k (0 .. 4, 1 unchanged) about mid grey of the unpremultiplied
// colour, in premultiplied form:
// out.rgb = clamp((c.rgb - 0.5 * c.a) * k + 0.5 * c.a, 0, c.a); out.a = c.a.
uniform sampler2D inputImageTexture;
uniform float contrast;

in vec2 textureCoordinate;
out vec4 fragColor;

void main()
{
    vec4 c = texture(inputImageTexture, textureCoordinate);
    vec3 grey = vec3(0.5 * c.a);
    fragColor = vec4(clamp((c.rgb - grey) * contrast + grey, vec3(0.0), vec3(c.a)), c.a);
}
