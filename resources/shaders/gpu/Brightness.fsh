#version 150 core
// Brightness b (-1 .. 1) added to the unpremultiplied colour, in
// premultiplied form: out.rgb = clamp(c.rgb + b * c.a, 0, c.a); out.a = c.a.
uniform sampler2D inputImageTexture;
uniform float brightness;

in vec2 textureCoordinate;
out vec4 fragColor;

void main()
{
    vec4 c = texture(inputImageTexture, textureCoordinate);
    fragColor = vec4(clamp(c.rgb + vec3(brightness * c.a), vec3(0.0), vec3(c.a)), c.a);
}
