-- The service object of the authoring build, which also announces the file kinds that
-- QuickTime importers open to the host's opener list.
object gQTStuff is cQTStuff has
    -- One REGISTER(opener, MIME type, file type, extension) to list per file kind the
    -- importer component names.
    REGISTERCOMPONENT(list, opener, component) external "cQTStuffRegisterComponent";
end;
