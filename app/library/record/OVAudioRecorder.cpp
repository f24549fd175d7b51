#include "app/library/record/OVAudioRecorder.h"

OVAudioRecorder &OVAudioRecorder::recorder()
{
    static OVAudioRecorder made;
    return made;
}
