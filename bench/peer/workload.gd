extends Spatial
# The per-frame work of our game's walk, built in code: one kinematic body carried along the
# level's path at the walk speed with a sideways sway, a trigger area on every pickup and coin
# anchor of the level with a handler that counts entries, and a number of looping tweens.
#
# Environment:
#   PEER_LEVEL     the level file (our assets/Levels/L*.json): path points and item anchors
#   PEER_FRAMES    frames to run before quitting (default 600)
#   PEER_TWEENS    looping tweens to keep running (default 0)
#   PEER_TRIGGERS  N > 0: N pickup-sized areas spread along the path instead of the anchors
#   PEER_EMPTY     1: build nothing, to time the engine's empty loop
# Run with --fixed-fps 60 so every frame is one physics step of 1/60 s.
#
# Each frame is timed inside the process: the time from one _physics_process to the next
# (OS.get_ticks_usec), which holds the whole frame: physics step, tweens, scripts. At the end
# it prints "peer-frames: <median> <p99> <mean> us".

const WALK_SPEED = 5.0  # units per second, the game's walk speed
const BAND = 1.8  # the runner's sideways band, ± local x
const SWAY_PERIOD = 3.0  # seconds for one sway across the band and back
const PICKUP_RADIUS = 0.7  # trigger radii of the pickup and coin templates
const COIN_RADIUS = 0.5
const RUNNER_RADIUS = 0.4
const RUNNER_HEIGHT = 1.8
const LANES = 5  # spread areas: sideways offsets cycled along the path
const LANE_WIDTH = 0.9

var frames_to_run = 600
var frame = 0
var entries = 0
var areas = 0
var seconds = 0.0
var path_length = 1.0
var follow
var body
var empty = false
var last_usec = -1
var frame_usec = []


func _ready():
	if OS.get_environment("PEER_FRAMES") != "":
		frames_to_run = int(OS.get_environment("PEER_FRAMES"))
	frame_usec.resize(frames_to_run)
	if OS.get_environment("PEER_EMPTY") == "1":
		empty = true
		print("peer: empty loop, %d frames" % frames_to_run)
		return
	var level = read_level(OS.get_environment("PEER_LEVEL"))
	if level == null:
		get_tree().quit(1)
		return
	var points = build_path(level)
	var spread = 0
	if OS.get_environment("PEER_TRIGGERS") != "":
		spread = int(OS.get_environment("PEER_TRIGGERS"))
	if spread > 0:
		spread_along(points, spread)
	else:
		build_triggers(level)
	var tweens = 0
	if OS.get_environment("PEER_TWEENS") != "":
		tweens = int(OS.get_environment("PEER_TWEENS"))
	build_tweens(tweens)
	print("peer: %d trigger areas, %d tweens, path %.1f units, %d frames" % [areas, tweens, path_length, frames_to_run])


func read_level(path):
	var file = File.new()
	if path == "" or file.open(path, File.READ) != OK:
		printerr("peer: cannot read the level file '%s' (set PEER_LEVEL)" % path)
		return null
	var parsed = JSON.parse(file.get_as_text())
	file.close()
	if parsed.error != OK or typeof(parsed.result) != TYPE_DICTIONARY or not parsed.result.has("root"):
		printerr("peer: %s: not a level file (line %d: %s)" % [path, parsed.error_line, parsed.error_string])
		return null
	return parsed.result["root"]


func vec(a):
	return Vector3(a[0], a[1], a[2])


func local_position(node):
	if node.has("transform") and node["transform"].has("position"):
		return vec(node["transform"]["position"])
	return Vector3()


func child_named(node, name):
	for child in node.get("children", []):
		if child.get("name", "") == name:
			return child
	return null


func build_path(level):
	var curve = Curve3D.new()
	var points = []
	for component in level.get("components", []):
		if component.get("type", "") == "SplinePath":
			for p in component["points"]:
				curve.add_point(vec(p))
				points.append(vec(p))
	var path = Path.new()
	path.curve = curve
	add_child(path)
	path_length = max(curve.get_baked_length(), 1.0)

	follow = PathFollow.new()
	follow.loop = true
	path.add_child(follow)
	body = KinematicBody.new()
	var shape = CollisionShape.new()
	var capsule = CapsuleShape.new()
	capsule.radius = RUNNER_RADIUS
	capsule.height = RUNNER_HEIGHT - 2 * RUNNER_RADIUS
	shape.shape = capsule
	shape.rotation_degrees = Vector3(90, 0, 0)  # Godot's capsule lies along z
	body.add_child(shape)
	follow.add_child(body)
	return points


func build_triggers(level):
	var items = child_named(level, "Items")
	if items == null:
		return
	var origin = local_position(items)
	for group in items.get("children", []):
		var radius = COIN_RADIUS if group.get("name", "") == "Coin" else PICKUP_RADIUS
		add_anchors(group, origin + local_position(group), radius)


# Every anchor under `node`: a node holding several anchors is a group (a row of coins), as the
# level's own builder reads it.
func add_anchors(node, node_origin, radius):
	for anchor in node.get("children", []):
		var at = node_origin + local_position(anchor)
		if anchor.get("children", []).size() > 1:
			add_anchors(anchor, at, radius)
			continue
		add_area(at, radius)


func add_area(at, radius):
	var area = Area.new()
	var shape = CollisionShape.new()
	var sphere = SphereShape.new()
	sphere.radius = radius
	shape.shape = sphere
	area.add_child(shape)
	area.translation = at
	area.connect("body_entered", self, "on_entered")
	add_child(area)
	areas += 1


# `n` areas at even steps along the polyline through the path's points, each shifted sideways
# by its lane (the same arithmetic as our peer_workload_bench --triggers).
func spread_along(points, n):
	var at = [0.0]
	for i in range(1, points.size()):
		at.append(at[i - 1] + points[i - 1].distance_to(points[i]))
	var total = at[at.size() - 1]
	var segment = 1
	for i in range(n):
		var d = (i + 0.5) / n * total
		while segment + 1 < at.size() and at[segment] < d:
			segment += 1
		var t = (d - at[segment - 1]) / max(at[segment] - at[segment - 1], 1e-6)
		var p = points[segment - 1].linear_interpolate(points[segment], t)
		p.x += (i % LANES - LANES / 2) * LANE_WIDTH
		add_area(p, PICKUP_RADIUS)


func build_tweens(count):
	for i in range(count):
		var target = Spatial.new()
		add_child(target)
		var tween = Tween.new()
		tween.repeat = true
		add_child(tween)
		var length = 0.5 + 0.01 * i
		tween.interpolate_property(target, "scale", Vector3.ONE, Vector3.ONE * 1.3, length, Tween.TRANS_SINE, Tween.EASE_IN_OUT)
		tween.start()


func on_entered(_body):
	entries += 1


func _physics_process(delta):
	var now = OS.get_ticks_usec()
	if last_usec >= 0 and frame < frames_to_run:
		frame_usec[frame] = now - last_usec
		frame += 1
	last_usec = now
	if frame >= frames_to_run:
		report()
		return
	if empty:
		return
	seconds += delta
	follow.offset = fmod(seconds * WALK_SPEED, path_length)
	body.translation.x = BAND * sin(TAU * seconds / SWAY_PERIOD)


func report():
	set_physics_process(false)
	var sorted = frame_usec.duplicate()
	sorted.sort()
	var total = 0
	for t in sorted:
		total += t
	var n = sorted.size()
	print("peer-frames: %.3f %.3f %.3f us" % [sorted[int(0.5 * (n - 1))], sorted[int(0.99 * (n - 1))], float(total) / n])
	print("peer: ran %d frames, %d trigger entries" % [frame, entries])
	get_tree().quit()
