#pragma once

#include <string>

namespace Zobrel::PowerVR {

class PodScene;

// Refuses a scene whose numbers would make the model or the evaluator read
// or write outside the records: indices out of range, parent cycles, vertex
// elements or faces outside their data, bad bone batches, short animation.
// Material indices outside the list are set to "no material" instead, since
// exporters write 0 in files without materials.
bool CheckPodScene(PodScene& scene, std::string& error);

} // namespace Zobrel::PowerVR
