-- The movie opener (authoring build): announces the file kinds QuickTime's movie importers
-- open, and votes 1 for a file QuickTime opens as a movie.
object oQTMovieOpener is ANY has
    REGISTER(list) external "oQTMovieOpenerRegister";
    VOTE(path) external "oQTMovieOpenerVote";
end;
