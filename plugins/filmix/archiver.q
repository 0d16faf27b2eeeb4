-- The media-archive writer (authoring build); the rest of the archiver is qel code that
-- chooses the files.
class cQTArchiver is ANY; has
    CREATEEXTERNAL(unused, configuration, folder, archive, name) external "cQTArchiverCreateExternal";
    COUNTFILES(configuration, folder) external "cQTArchiverCountFiles";
end;
