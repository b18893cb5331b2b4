#pragma once
// A card content's own sound, kept in the content pack beside the content: loaded by address when the
// content is placed and played on the object's audio source; the clip's load is released with the
// content. Play() plays it again (bound in the content, for example to a tap).
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/reflect/Schema.h"
#include "platform/content/ContentSystem.h"

class ContentSound : public engine::Component {
  public:
    void Play();

    void Start() override;
    void OnDestroy() override;
    static void Describe(engine::Schema<ContentSound>& s);

    std::string address;  // an audio clip of the content packs
    bool playOnStart = true;

  private:
    std::shared_ptr<platform::AudioClipOperation> handle_;
};
