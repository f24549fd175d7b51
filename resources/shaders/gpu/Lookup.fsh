#version 150 core
// Colour lookup through a 512 by 512 table of 8 by 8 tiles of 64 by 64
// (the second input). On the unpremultiplied colour u = c.rgb / c.a (0 when c.a is 0):
// b = u.b * 63; tile n = floor(b) and ceil(b), at column n mod 8, row floor(n / 8);
// inside a tile x = 0.5 / 512 + (0.125 - 1 / 512) * u.r, y likewise with u.g;
// v = mix(table(tile floor), table(tile ceil), fract(b));
// out = vec4(mix(u, v.rgb, intensity) * c.a, c.a) (premultiplied again).
uniform sampler2D inputImageTexture;
uniform sampler2D inputImageTexture2;
uniform float intensity;

in vec2 textureCoordinate;
in vec2 textureCoordinate2;
out vec4 fragColor;

vec2 tilePosition(float tile, vec3 colour)
{
    vec2 quad = vec2(tile - 8.0 * floor(tile / 8.0), floor(tile / 8.0));
    return quad * 0.125 + vec2(0.5 / 512.0) + (0.125 - 1.0 / 512.0) * colour.rg;
}

void main()
{
    vec4 c = texture(inputImageTexture, textureCoordinate);
    vec3 u = c.a > 0.0 ? clamp(c.rgb / c.a, 0.0, 1.0) : vec3(0.0);
    float blue = u.b * 63.0;
    vec4 low = texture(inputImageTexture2, tilePosition(floor(blue), u));
    vec4 high = texture(inputImageTexture2, tilePosition(ceil(blue), u));
    vec3 mapped = mix(low.rgb, high.rgb, fract(blue));
    fragColor = vec4(mix(u, mapped, intensity) * c.a, c.a);
}
