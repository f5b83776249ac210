#pragma once
// Installs the engine's subsystems into a new World, in the order the frame loop calls them.

class World;

void InstallStandardSystems(World& world);
