#version 150 core
// Colour matrix M (3 by 3 on red, green and blue) mixed in by intensity k:
// out.rgb = clamp(k * (M c.rgb) + (1 - k) * c.rgb, 0, c.a); out.a = c.a.
// Linear, so premultiplied colour works as it is.
uniform sampler2D inputImageTexture;
uniform mat3 colorMatrix;
uniform float intensity;

in vec2 textureCoordinate;
out vec4 fragColor;

void main()
{
    vec4 c = texture(inputImageTexture, textureCoordinate);
    vec3 rgb = mix(c.rgb, colorMatrix * c.rgb, intensity);
    fragColor = vec4(clamp(rgb, vec3(0.0), vec3(c.a)), c.a);
}
