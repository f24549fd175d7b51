#version 150 core
// The standard vertex shader of the GPU filters: each corner of the quad
// goes through unchanged and hands its texture coordinate on.
in vec4 position;
in vec4 inputTextureCoordinate;

out vec2 textureCoordinate;

void main()
{
    gl_Position = position;
    textureCoordinate = inputTextureCoordinate.xy;
}
