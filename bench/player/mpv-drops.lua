-- Writes how many frames mpv dropped after its first second of playback (late at its
-- video output, or skipped by the decoder) to the file given as
-- --script-opts=drops-file=PATH, when mpv quits. mpv lets a few frames go while its
-- sound and picture settle at the start; those are not counted.
local opts = {file = ""}
require("mp.options").read_options(opts, "drops")
local counts = {}  -- property name -> {now, at the end of the first second}
local function follow(name)
  counts[name] = {0, 0}
  mp.observe_property(name, "number", function(_, v)
    if not v then return end
    counts[name][1] = v
    if mp.get_property_number("time-pos", 0) < 1 then counts[name][2] = v end
  end)
end
follow("frame-drop-count")
follow("decoder-frame-drop-count")
mp.register_event("shutdown", function()
  if opts.file == "" then return end
  local dropped = 0
  for _, c in pairs(counts) do dropped = dropped + c[1] - c[2] end
  local f = io.open(opts.file, "w")
  if f then
    f:write(string.format("%d\n", dropped))
    f:close()
  end
end)
