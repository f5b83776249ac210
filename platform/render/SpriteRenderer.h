#pragma once
// Draws a sprite in the scene as a quad centred on its entity, facing -Z, sized by the sprite's
// pixels per unit and tinted by `color` (door icons and backdrops). Materials are optional; a
// front end uses its sprite shader when there are none.

#include "core/Color.h"
#include "platform/render/Renderer.h"
#include "platform/render/Sprite.h"

#include <memory>

class SpriteRenderer : public Renderer {
public:
    static void Describe(TypeBuilder<SpriteRenderer>& t);

    const std::shared_ptr<const Sprite>& sprite() const { return sprite_; }
    void SetSprite(std::shared_ptr<const Sprite> sprite) { sprite_ = std::move(sprite); }
    Color color() const { return color_; }
    void SetColor(Color color) { color_ = color; }
    bool flipX() const { return flipX_; }
    void SetFlipX(bool flip) { flipX_ = flip; }
    bool flipY() const { return flipY_; }
    void SetFlipY(bool flip) { flipY_ = flip; }
    // Width and height in local units; zero without a sprite.
    Vector2 size() const { return sprite_ ? sprite_->worldSize() : Vector2::zero; }

private:
    std::shared_ptr<const Sprite> sprite_;
    Color color_ = Color::white;
    bool flipX_ = false;
    bool flipY_ = false;
};
