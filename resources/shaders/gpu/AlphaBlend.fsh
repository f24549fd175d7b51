#version 150 core
// The second input laid over the first, weakened by the mix m (0 .. 1),
// source-over on premultiplied colour: out = m * c2 + (1 - m * c2.a) * c1.
uniform sampler2D inputImageTexture;
uniform sampler2D inputImageTexture2;
uniform float mixturePercent;

in vec2 textureCoordinate;
in vec2 textureCoordinate2;
out vec4 fragColor;

void main()
{
    vec4 base = texture(inputImageTexture, textureCoordinate);
    vec4 overlay = texture(inputImageTexture2, textureCoordinate2) * mixturePercent;
    fragColor = overlay + (1.0 - overlay.a) * base;
}
