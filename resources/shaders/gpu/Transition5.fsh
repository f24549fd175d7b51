#version 150 core
// Transition type 5: wipe from the right; a transparent band grows from the right edge.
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
    float x = abs(gl_FragCoord.x / coordSize.x);
    float e = 1.0 - aspectValue;
    vec4 c = frameColor();
    if (x > e) fragColor = vec4(0.0);
    else if (x > 0.8 * e) fragColor = weighted(c, (1.0 - x / e) * 5.0);
    else fragColor = c;
}
