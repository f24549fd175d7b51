#version 150 core
// The vertex shader of two-input filters: as the standard one, and the
// second input's texture coordinate handed on as well.
in vec4 position;
in vec4 inputTextureCoordinate;
in vec4 inputTextureCoordinate2;

out vec2 textureCoordinate;
out vec2 textureCoordinate2;

void main()
{
    gl_Position = position;
    textureCoordinate = inputTextureCoordinate.xy;
    textureCoordinate2 = inputTextureCoordinate2.xy;
}
