#pragma once
// A stack piece that shows its damage: the materials listed in `materialIndexes` carry a crack
// shader whose "_Alpha" rises from 0 (whole) to 1 as the health falls, 1 - (health left - 1) /
// health. It always writes to its renderer's own material copies, so pieces sharing a material
// crack on their own. Without `mr` it uses the mesh renderer on its own object.
//
// `health` must be at least 1 and every index must name a material slot of the renderer; the
// scene loader refuses a piece that breaks either where it can tell, and a slot found missing
// at play is reported and skipped.

#include "core/Ref.h"
#include "game/NextPointStackPiece.h"

#include <string>
#include <string_view>
#include <vector>

class MeshRenderer;

class CrackStackPiece : public NextPointStackPiece {
public:
    static constexpr std::string_view ALPHA = "_Alpha";

    Ref<MeshRenderer> mr;
    std::vector<int> materialIndexes;

    void ResetHealth() override;
    int Degrade(int a) override;

    static void Describe(TypeBuilder<CrackStackPiece>& t);
    bool ValidateData(std::string& error) const;

private:
    void SetCrackAlpha(float alpha);
};
