#version 150 core
// Saturation s (0 .. 2, 1 unchanged) between the luminance grey and the colour:
// L = dot(c.rgb, W) with W = (0.2125, 0.7154, 0.0721);
// out.rgb = clamp(L + (c.rgb - L) * s, 0, c.a); out.a = c.a.
// Linear in the colour, so it holds for premultiplied colour as it is.
uniform sampler2D inputImageTexture;
uniform float saturation;

in vec2 textureCoordinate;
out vec4 fragColor;

const vec3 luminanceWeighting = vec3(0.2125, 0.7154, 0.0721);

void main()
{
    vec4 c = texture(inputImageTexture, textureCoordinate);
    vec3 grey = vec3(dot(c.rgb, luminanceWeighting));
    fragColor = vec4(clamp(mix(grey, c.rgb, saturation), vec3(0.0), vec3(c.a)), c.a);
}
