-- The bundle's copy; a copy in the data directory's scripts_release takes precedence.
return "bundle"
