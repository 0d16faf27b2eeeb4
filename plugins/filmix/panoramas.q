-- Panoramas: QuickTime VR movies shown through a controller element.
class cQTPanorama is cQTController; has
    -- INTEGER: QuickTime VR's imaging correction.
    CORRECTION;
    CREATECONTROLLER() external "cQTPanoramaCreateController";
    GETNODE() external "cQTPanoramaGetNode";
    GETPANANGLE() external "cQTPanoramaGetPanAngle";
    GETPANANGLEMAXIMUM() external "cQTPanoramaGetPanAngleMaximum";
    GETPANANGLEMINIMUM() external "cQTPanoramaGetPanAngleMinimum";
    GETTILTANGLE() external "cQTPanoramaGetTiltAngle";
    GETTILTANGLEMAXIMUM() external "cQTPanoramaGetTiltAngleMaximum";
    GETTILTANGLEMINIMUM() external "cQTPanoramaGetTiltAngleMinimum";
    GETZOOMANGLE() external "cQTPanoramaGetZoomAngle";
    GETZOOMANGLEMAXIMUM() external "cQTPanoramaGetZoomAngleMaximum";
    GETZOOMANGLEMINIMUM() external "cQTPanoramaGetZoomAngleMinimum";
    SETPANANGLE(angle) external "cQTPanoramaSetPanAngle";
    SETTILTANGLE(angle) external "cQTPanoramaSetTiltAngle";
    SETZOOMANGLE(angle) external "cQTPanoramaSetZoomAngle";
    GOTONODE(node) external "cQTPanoramaGoToNode";
    NUDGE(direction) external "cQTPanoramaNudge";
    GOTOANGLES(pan, tilt, zoom, speed) external "cQTPanoramaGoToAngles";
end;
