#version 150 core
// Alpha crop: the frame keeps its size; what lies outside the rectangle
// minX <= x <= maxX, minY <= y <= maxY (texture coordinates, y = 0 at the
// picture's first row) becomes transparent, the rest passes unchanged.
uniform sampler2D inputImageTexture;
uniform float minX;
uniform float maxX;
uniform float minY;
uniform float maxY;

in vec2 textureCoordinate;
out vec4 fragColor;

void main()
{
    vec2 p = textureCoordinate;
    bool inside = p.x >= minX && p.x <= maxX && p.y >= minY && p.y <= maxY;
    fragColor = inside ? texture(inputImageTexture, p) : vec4(0.0);
}
