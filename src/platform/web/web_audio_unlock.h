#pragma once
// Browsers start a page's Web Audio suspended until the person touches the page: the first
// touch, click or key starts the sound device SDL opened.

namespace Quorvel::Platform {

void ResumeWebAudioOnFirstTouch();

}  // namespace Quorvel::Platform
