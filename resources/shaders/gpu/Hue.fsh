#version 150 core
// Hue rotation by h degrees in the YIQ colour space:
// Y = dot(c.rgb, (0.299, 0.587, 0.114)), I = dot(c.rgb, (0.595716, -0.274453, -0.321263)),
// Q = dot(c.rgb, (0.211456, -0.522591, 0.31135)); with t = h * pi / 180 the chroma turns
// by -t: I' = I cos t + Q sin t, Q' = Q cos t - I sin t; back to RGB with
// R = Y + 0.9563 I' + 0.6210 Q', G = Y - 0.2721 I' - 0.6474 Q', B = Y - 1.1070 I' + 1.7046 Q';
// out.rgb = clamp(that, 0, c.a); out.a = c.a. Linear, so premultiplied colour works as it is.
uniform sampler2D inputImageTexture;
uniform float hueAdjust;

in vec2 textureCoordinate;
out vec4 fragColor;

const vec3 rgbToY = vec3(0.299, 0.587, 0.114);
const vec3 rgbToI = vec3(0.595716, -0.274453, -0.321263);
const vec3 rgbToQ = vec3(0.211456, -0.522591, 0.31135);
const vec3 yiqToR = vec3(1.0, 0.9563, 0.6210);
const vec3 yiqToG = vec3(1.0, -0.2721, -0.6474);
const vec3 yiqToB = vec3(1.0, -1.1070, 1.7046);

void main()
{
    vec4 c = texture(inputImageTexture, textureCoordinate);
    float t = radians(hueAdjust);
    float y = dot(c.rgb, rgbToY);
    float i = dot(c.rgb, rgbToI);
    float q = dot(c.rgb, rgbToQ);
    vec3 yiq = vec3(y, i * cos(t) + q * sin(t), q * cos(t) - i * sin(t));
    vec3 rgb = vec3(dot(yiq, yiqToR), dot(yiq, yiqToG), dot(yiq, yiqToB));
    fragColor = vec4(clamp(rgb, vec3(0.0), vec3(c.a)), c.a);
}
