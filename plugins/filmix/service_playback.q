-- The service object of the playback build.
object gQTStuff is cQTStuff end;
