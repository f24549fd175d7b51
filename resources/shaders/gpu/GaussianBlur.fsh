#version 150 core
// One pass of the Gaussian blur along the step (texelWidthOffset,
// texelHeightOffset): out = w_0 c(p) + sum for i = 1 .. R of w_i (c(p + i step) + c(p - i step)),
// with w_i = exp(-i^2 / (2 sigma^2)) normalised to a total of 1. Blurring
// premultiplied colour weights each sample by its coverage, as it should.
// The blur filter writes R and the weights for its radius into the two lines below.
#define SAMPLING_RADIUS 4
const float blurWeights[SAMPLING_RADIUS + 1] = float[SAMPLING_RADIUS + 1](0.204163688, 0.180173822, 0.123831536, 0.066282245, 0.027630550);

uniform sampler2D inputImageTexture;
uniform float texelWidthOffset;
uniform float texelHeightOffset;

in vec2 textureCoordinate;
out vec4 fragColor;

void main()
{
    vec2 offset = vec2(texelWidthOffset, texelHeightOffset);
    vec4 sum = texture(inputImageTexture, textureCoordinate) * blurWeights[0];
    for (int i = 1; i <= SAMPLING_RADIUS; ++i) {
        vec2 step = float(i) * offset;
        sum += (texture(inputImageTexture, textureCoordinate + step) + texture(inputImageTexture, textureCoordinate - step))
            * blurWeights[i];
    }
    fragColor = sum;
}
