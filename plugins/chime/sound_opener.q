-- The sound opener (authoring build): announces the sound formats the installed importers
-- read and votes for sound files.
object oSoundOpener is ANY has
    -- Sends list REGISTER(self, MIME type, file type, extension) per format.
    Register(list) external "oSoundOpener_Register";
    -- INTEGER: 8 for a sound file at the POSIX path, else 0.
    Vote(path) external "oSoundOpener_Vote";
end;
