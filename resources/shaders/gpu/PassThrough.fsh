#version 150 core
// Pass-through: out = c.
// Colours are premultiplied RGBA.
uniform sampler2D inputImageTexture;

in vec2 textureCoordinate;
out vec4 fragColor;

void main()
{
    fragColor = texture(inputImageTexture, textureCoordinate);
}
