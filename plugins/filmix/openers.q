-- The image and panorama openers (authoring build).
object oQTImageOpener is ANY has
    REGISTER(list) external "oQTImageOpenerRegister";
    VOTE(path) external "oQTImageOpenerVote";
end;

object oQTPanoramaOpener is ANY has
    VOTE(path) external "oQTPanoramaOpenerVote";
end;
