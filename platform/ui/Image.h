#pragma once
// A UI image: its sprite stretched over the element's rect, tinted by the colour; with no
// sprite, a plain rectangle of the colour.

#include "platform/render/Sprite.h"
#include "platform/ui/Graphic.h"

#include <memory>

class Image : public Graphic {
public:
    static void Describe(TypeBuilder<Image>& t);

    const std::shared_ptr<const Sprite>& sprite() const { return sprite_; }
    void SetSprite(std::shared_ptr<const Sprite> sprite) { sprite_ = std::move(sprite); }

private:
    std::shared_ptr<const Sprite> sprite_;
};
