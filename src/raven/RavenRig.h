#pragma once

// The raven's pose at one moment of its choreography: what each part does, in canvas pixels
// and radians (positive angles turn clockwise on screen). Built by RavenChoreography, drawn by
// RavenRenderer::compose; all zero is the bird as drawn, eyes open and no glow.
struct RavenRig
{
    double phase = 0.0; // h: seconds into the 10-second loop
    double headTilt = 0.0;
    double headShiftX = 0.0;
    double headShiftY = 0.0;
    double beakOpen = 0.0; // 0..1
    double wingLift = 0.0; // 0..1.05
    double wingSpread = 0.0; // 0..1.05
    double wingReach = 0.0; // 0..1.05
    double tailAngle = 0.0;
    double bodySway = 0.0;
    double breath = 0.0;
    double blink = 0.0; // 0 open, 1 shut
    double eyeGlow = 0.0; // 0..1, before the lid covers it

    // How strongly the red glow shows: a shut eye does not glow.
    double glowStrength() const { return eyeGlow * (1.0 - blink); }
};
