#version 150 core
// Transition type 10: spotlight; ten white discs flash one after another while the frame turns whiter.
// Every transition shader places the frame the same way: zoomed by
// scalAspect, offset by centerAspect, transparent outside it.
uniform sampler2D inputImageTexture;
uniform vec2 coordSize;
uniform float aspectValue;
uniform int aspectCount;
uniform float blurRadius;
uniform float interfaceOrientation;
uniform vec4 bgColor;
uniform vec2 scal;
uniform vec2 centerAspect;
uniform vec2 scalAspect;
uniform int rotateImage;
uniform int isProcessImage;

in vec2 textureCoordinate;
out vec4 fragColor;

const float PI = 3.14159265358979323846264338327950288;

// The zoomed frame size (s2) and the size as laid in the view (s: s.y is
// the frame's width, s.x its height, as fractions of the view).
vec2 zoomedScale()
{
    return vec2(scal.x * scalAspect.y, scal.y * scalAspect.x);
}

vec2 frameScale()
{
    vec2 s2 = zoomedScale();
    return rotateImage == 1 ? s2.yx : s2;
}

// Where the fragment samples the frame; orientation code 4 turns it by 180 degrees.
vec2 frameCoordinate(vec2 s)
{
    vec2 u = vec2((textureCoordinate.x - centerAspect.x) / s.y,
                  (textureCoordinate.y - (centerAspect.y + 1.0 - s.x)) / s.x);
    return interfaceOrientation == 4.0 ? vec2(1.0) - u : u;
}

bool insideFrame(vec2 p, vec2 s)
{
    return !(p.x < centerAspect.x || p.x > centerAspect.x + s.y || p.y > s.x - centerAspect.y || p.y < -centerAspect.y);
}

// The frame's colour at this fragment (premultiplied); outside the frame
// the background colour, premultiplied as well.
vec4 frameColor()
{
    vec2 s = frameScale();
    if (!insideFrame(gl_FragCoord.xy / coordSize, s)) return vec4(bgColor.rgb * bgColor.a, bgColor.a);
    return texture(inputImageTexture, frameCoordinate(s));
}

// Colour is premultiplied, so weakening a frame scales all four channels.
vec4 weighted(vec4 color, float weight)
{
    return color * weight;
}

void main()
{
    const vec2 centres[10] = vec2[10](vec2(0.3, 0.3), vec2(0.8, 0.0), vec2(0.2, 0.9), vec2(0.6, 0.7), vec2(0.7, 0.8),
                                      vec2(0.1, 0.6), vec2(0.2, 0.5), vec2(0.8, 0.0), vec2(0.1, 0.9), vec2(0.4, 0.6));
    float a = aspectValue;
    vec2 z = rotateImage == 1 ? scal.yx : zoomedScale();
    int j = 10;
    for (int k = 9; k >= 1; --k) {
        if (a < float(k) / 10.0) j = k;
    }
    float e = a - float(j - 1) / 10.0;
    vec2 centre = (vec2(1.0) - z) / 2.0 + centres[j - 1] * z;
    float r = sqrt(e * 10.0);
    vec4 c = frameColor();
    if (length(gl_FragCoord.xy - coordSize * centre) / length(coordSize * 0.3 / z) < r) fragColor = vec4(1.0);
    else fragColor = vec4(1.0) * r * 0.5 + c * (1.0 - r * 0.5);
}
