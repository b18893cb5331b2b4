#pragma once
// `pick PATH|cancel`: the user's choice in the gallery's picker (docs/play.md, "Photos").
namespace quorrel {

void AddGalleryCommand();

}  // namespace quorrel
