#pragma once

#include "platform/text_bundle.h"

namespace Host {

// The texts of every messages.h. It is the current bundle unless another is chosen.
const TextBundleHeader* EnglishTextBundle();

// Changes the language and tells the subscribers. The bundle must never be freed.
void SetTextBundle(const TextBundleHeader* bundle);

// Until SetTextBundle is called, new subscribers get no bundle and so run without texts.
void WithholdTextBundle();

}  // namespace Host
