#version 150 core
// Exposure e in stops (-10 .. 10, 0 unchanged):
// out.rgb = clamp(c.rgb * 2^e, 0, c.a); out.a = c.a (premultiplied; scaling commutes with alpha).
uniform sampler2D inputImageTexture;
uniform float exposure;

in vec2 textureCoordinate;
out vec4 fragColor;

void main()
{
    vec4 c = texture(inputImageTexture, textureCoordinate);
    fragColor = vec4(clamp(c.rgb * pow(2.0, exposure), vec3(0.0), vec3(c.a)), c.a);
}
