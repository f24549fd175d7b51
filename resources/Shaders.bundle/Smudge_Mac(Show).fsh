#version 150 core
// Smudge show pass: the source texel, unchanged.

uniform sampler2D u_brushTexture;

in vec2 v_texCoord;

out vec4 fragColor;

void main()
{
    fragColor = texture(u_brushTexture, v_texCoord);
}
