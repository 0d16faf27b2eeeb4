-- Opening a document with the program the desktop (or the caller) chooses.

class cLaunchCommand has
    -- Asks the Finder to open the file at document (a STRING), with the application at
    -- application when that is not NONE; no result.
    EXECUTEMAC(document, application) external "cLaunchCommandExecuteMac";
    -- No effect: this build runs no Windows program.
    EXECUTEWIN(...) external "cLaunchCommandExecuteWin";
end;
