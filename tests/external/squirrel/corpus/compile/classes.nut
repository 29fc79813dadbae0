class Animal {
  name = null
  static kind = "animal"
  constructor(n) { name = n }
  function speak() { return name + " makes a sound" }
}
class Dog extends Animal </ serial = true /> {
  </ editable = 1 /> bark = "woof"
  function speak() { return Animal.speak() + ", " + name + " barks" }
}
local ns = {}
class ns.Point { x = 0; y = 0 }
local d = Dog("Rex")
return d.speak() + (d instanceof Animal)
