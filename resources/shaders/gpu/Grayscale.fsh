#version 150 core
// Grey of the same luminance: L = dot(c.rgb, (0.2125, 0.7154, 0.0721));
// out = (L, L, L, c.a). Linear, so premultiplied colour works as it is.
uniform sampler2D inputImageTexture;

in vec2 textureCoordinate;
out vec4 fragColor;

const vec3 luminanceWeighting = vec3(0.2125, 0.7154, 0.0721);

void main()
{
    vec4 c = texture(inputImageTexture, textureCoordinate);
    fragColor = vec4(vec3(dot(c.rgb, luminanceWeighting)), c.a);
}
